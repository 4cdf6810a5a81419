#pragma once

#include "db/DataSource.h"
#include "db/Query.h"
#include "i18n/Translator.h"

#include <QWidget>

class TDataModule1;

// The contract window: the program's main window, one contract at a time.
class TFormSozlesme : public QWidget {
    Q_OBJECT
public:
    explicit TFormSozlesme(TDataModule1& dataModule, QWidget* parent = nullptr);
    ~TFormSozlesme() override;

    // Language lookups for every window of the program.
    QString Ceviri_Bul(const QString& key);
    void Form_Cevir(QWidget* window);
    const i18n::MessageTexts& texts() const { return m_translator.texts(); }

    TDataModule1& DataModule1;
    db::Query ADOQuerySozlesme;
    db::DataSource DSSozlesme;

private:
    void FormCreate();

    i18n::Translator m_translator;
};
