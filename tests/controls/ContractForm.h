#pragma once

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "controls/Prompt.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace testing {

// The contract data set over a fresh database, and a small window for the controls under test.
class ContractForm {
public:
    // `row`: columns and values of one contract to store first (Kimlik 1), e.g.
    // "Ad, Gunluk" / "'Ali', 1234.5"; without one the data set opens empty.
    explicit ContractForm(const QString& columns = QString(), const QString& values = QString())
        : query(connection, QStringLiteral("ADOQuerySozlesme")), source(&query, QStringLiteral("DSSozlesme"))
    {
        if (!columns.isEmpty())
            database.exec(QStringLiteral("Insert Into Sozlesme (Kimlik, %1) Values (1, %2)").arg(columns, values));
        connection.setDatabasePath(database.path());
        connection.open();
        query.addLine(QStringLiteral("Select * From Sozlesme Where Kimlik=:Kimlik"));
        query.setUpdateTable(QStringLiteral("Sozlesme"), QStringLiteral("Kimlik"));
        query.setDisplayFormat(QStringLiteral("Gunluk"), QStringLiteral("#.0,0"));
        query.setDisplayFormat(QStringLiteral("Cikis_Saati"), QStringLiteral("hh:mm"));
        query.setParam(QStringLiteral("Kimlik"), columns.isEmpty() ? 0 : 1);
        query.open();
        layout = new QVBoxLayout(&window);
    }

    // A control added to the window.
    template <typename Control>
    Control* add()
    {
        auto* control = new Control(&window);
        layout->addWidget(control);
        return control;
    }

    // A data-aware control added to the window, bound to `field`.
    template <typename Control>
    Control* bound(const QString& field)
    {
        Control* control = add<Control>();
        control->bind(&source, field);
        return control;
    }

    // Shows the window and makes it active, so focus changes happen as on a desk.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Messages are caught from the start: a real message box would stop the test.
    ScriptedPrompts prompts;
    ui::ScopedPrompts promptScope{prompts};
    TestDatabase database;
    db::Connection connection;
    db::Query query;
    db::DataSource source;
    QWidget window; // last: its controls go before the data source they are bound to
    QVBoxLayout* layout = nullptr;
};

} // namespace testing
