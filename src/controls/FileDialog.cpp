#include "FileDialog.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace ui {

namespace {

// The office's text for `key`; empty when the table has none (the lookup gives the key back).
QString textOf(const Lookup& lookup, const QString& key)
{
    if (!lookup)
        return QString();
    const QString text = lookup(key);
    return text == key ? QString() : text;
}

// "pdf" for a filter that starts "PDF (*.pdf)": what a typed name without one gets.
QString firstSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\(\s*\*\.(\w+))"));
    const QRegularExpressionMatch m = pattern.match(filter.section(QStringLiteral(";;"), 0, 0));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString fileFilter(const Lookup& lookup, const QList<FileType>& types)
{
    QStringList parts;
    for (const FileType& t : types) {
        const QString name = textOf(lookup, t.key);
        parts << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? t.key : name, t.patterns);
    }
    return parts.join(QStringLiteral(";;"));
}

void setUpFileDialog(QFileDialog& dialog, const Lookup& lookup, const QString& title, bool forSaving)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    struct Label {
        QFileDialog::DialogLabel label;
        const char* key;
        // Every database has had this key from the first release: its text is taken even when
        // it reads as the key itself ("Kaydet").
        bool everywhere;
    };
    const Label labels[] = {
        {QFileDialog::Accept, forSaving ? "Kaydet" : "Ac", forSaving},
        {QFileDialog::Reject, "Iptal", true},
        {QFileDialog::LookIn, "Konum", false},
        {QFileDialog::FileName, "Dosya_Adi", false},
        {QFileDialog::FileType, "Dosya_Turu", false},
    };
    for (const Label& l : labels) {
        const QString key = QLatin1String(l.key);
        const QString text = l.everywhere && lookup ? lookup(key) : textOf(lookup, key);
        if (!text.isEmpty())
            dialog.setLabelText(l.label, text);
    }
}

QString chooseFile(QWidget* parent, const Lookup& lookup, const QString& title, const QString& suggested,
                   const QString& filter, bool forSaving)
{
    QFileDialog dialog(parent, title, suggested, filter);
    setUpFileDialog(dialog, lookup, title, forSaving);
    if (forSaving)
        dialog.setDefaultSuffix(firstSuffix(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace ui
