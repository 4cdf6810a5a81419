#pragma once

// The contract articles as a clerk types them: bold and italic words, a second font, a size typed
// into the size box and a centred paragraph.
#include "support/TestSupport.h"

#include "company/Sozlesme_Maddeleri.h"
#include "controls/DbRichEdit.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QtTest>

namespace testing {

// Types articles as a clerk would: fonts from the bar, bold and italic by their keys.
inline void typeArticles(TFormSozlesme_Madde* f)
{
    ui::DbRichEdit* e = f->DBRichEdit1;
    emit f->Yazi_Tipi->textActivated(QStringLiteral("DejaVu Sans"));
    testing::typeText(e, "Madde 1: ");
    QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    testing::typeText(e, "Kalın");
    QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    testing::typeText(e, " ");
    QTest::keyClick(e, Qt::Key_I, Qt::ControlModifier);
    testing::typeText(e, "Eğik");
    QTest::keyClick(e, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Return);
    emit f->Yazi_Tipi->textActivated(QStringLiteral("DejaVu Serif"));
    // A size typed into the box, and the paragraph centred by its key.
    f->Yazi_Boyu->lineEdit()->selectAll();
    QTest::keyClicks(f->Yazi_Boyu->lineEdit(), "13");
    QTest::keyClick(f->Yazi_Boyu->lineEdit(), Qt::Key_Return);
    testing::typeText(e, "Madde 2: Araç temiz teslim edilir.");
    QTest::keyClick(e, Qt::Key_E, Qt::ControlModifier);
}

} // namespace testing
