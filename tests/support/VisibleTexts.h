#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace testing {

// Every text a clerk can read on `root` and everything in it, shown now or on another
// selection: window titles, labels, buttons, actions (text and tool tip), group box titles,
// combo box entries, tabs, list headers, tool tips, spin box affixes. Each as "where: text".
QStringList readableTexts(QWidget* root);

// The shipped texts (install/language.tsv) written in one language only: English ones whose
// Turkish differs (`english` true), or the Turkish ones. Texts that the other language also
// uses somewhere are left out, and so are texts shorter than two letters.
QSet<QString> shippedOnlyIn(bool english);

// The readable texts of `root` that belong to the other language than `english` says, or that
// are a language key shown as it is ("Dosya_Adi"). Empty when the window speaks one language.
QStringList foreignTexts(QWidget* root, bool english);

// The shipped texts of one language as a lookup, as a database of that language has them; a
// key without a row comes back as it is.
std::function<QString(const QString&)> shippedLookup(bool english);

} // namespace testing
