#include "GridCsv.h"

#include "DbGrid.h"
#include "FileDialog.h"
#include "Guard.h"
#include "QueryTableModel.h"
#include "data/PrivateFile.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "i18n/Translator.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QDir>
#include <QProgressDialog>
#include <optional>

namespace ui {

QChar csvSeparator(const QLocale& locale)
{
    return locale.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

namespace {
// A spreadsheet runs a cell starting with one of these as a formula ("=HYPERLINK(...)" typed as a
// name); an apostrophe in front makes it show the text as typed.
QString defused(const QString& text)
{
    static const QString starters = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && starters.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

// Numbers ("-12,50" in an amount column) are written as shown: the spreadsheet reads them as
// numbers, and only text can carry a formula.
bool isNumber(const QAbstractItemModel& model, const QModelIndex& index)
{
    QVariant value = model.data(index, QueryTableModel::RawValueRole);
    if (!value.isValid())
        value = model.data(index, Qt::DisplayRole);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString field(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

bool writeCsv(QIODevice& out, const QAbstractItemModel& model, const QList<int>& columns, QChar separator,
              const std::function<bool(int, int)>& progress)
{
    QStringList line;
    const auto put = [&] { return out.write((line.join(separator) + QLatin1String("\r\n")).toUtf8()) >= 0; };
    if (out.write("\xEF\xBB\xBF") < 0)
        return false;
    for (int c : columns)
        line << field(defused(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()), separator);
    if (!put())
        return false;
    const int rows = model.rowCount();
    // A list read by pages is read once from start to end: large pages through one statement,
    // which goes when the writing ends or stops.
    std::optional<db::Query::ReadThrough> through;
    if (const auto* rowsOf = qobject_cast<const QueryTableModel*>(&model); rowsOf && rowsOf->query())
        through.emplace(*rowsOf->query());
    // Often enough for a moving bar, seldom enough to cost nothing.
    constexpr int block = 256;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c : columns) {
            const QModelIndex i = model.index(r, c);
            const QVariant check = model.data(i, Qt::CheckStateRole);
            const QString text = check.isValid() && model.data(i, Qt::DisplayRole).toString().isEmpty()
                                     ? (check.toInt() == Qt::Checked ? QStringLiteral("✓") : QString())
                                     : model.data(i, Qt::DisplayRole).toString();
            line << field(isNumber(model, i) ? text : defused(text), separator);
        }
        if (!put())
            return false;
        if (progress && ((r + 1) % block == 0 || r + 1 == rows) && !progress(r + 1, rows))
            return false;
    }
    return true;
}

QByteArray toCsv(const QAbstractItemModel& model, const QList<int>& columns, QChar separator)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, model, columns, separator);
    return buffer.data();
}

namespace {

class WindowProgress : public CsvProgress {
public:
    WindowProgress(QWidget* parent, int rows, const Lookup& lookup)
    {
        const auto say = [&](const QString& key, const QString& english) {
            const QString text = lookup ? lookup(key) : key;
            return text == key ? english : text;
        };
        m_dialog = std::make_unique<QProgressDialog>(say(QStringLiteral("Liste_Yaziliyor"), QStringLiteral("Writing the list…")),
                                                     say(QStringLiteral("Iptal"), QStringLiteral("Cancel")), 0, rows, parent);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(400); // a short list is written before it would show
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
    }
    bool update(int written, int) override
    {
        m_dialog->setValue(written); // also lets the Cancel button be pressed
        return !m_dialog->wasCanceled();
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

std::function<std::unique_ptr<CsvProgress>(QWidget*, int, const Lookup&)>& csvProgress()
{
    static std::function<std::unique_ptr<CsvProgress>(QWidget*, int, const Lookup&)> make =
        [](QWidget* parent, int rows, const Lookup& lookup) -> std::unique_ptr<CsvProgress> {
        return std::make_unique<WindowProgress>(parent, rows, lookup);
    };
    return make;
}

namespace {
db::FileError writeError(const Lookup& lookup, const QString& path, const QString& reason)
{
    const QString key = QStringLiteral("Liste_Yazilamadi");
    QString text = lookup ? lookup(key) : key;
    if (text == key)
        text = QStringLiteral("The list could not be written to \"%1\": %2");
    return db::FileError(text.arg(QDir::toNativeSeparators(path), reason));
}
} // namespace

Lookup csvLookup(const DbGrid& grid)
{
    const db::Query* query = grid.model() ? grid.model()->query() : nullptr;
    if (!query)
        return {};
    // The grid lists rows of the office's database, whose translation table says the words.
    db::Connection* connection = &query->connection();
    return [connection](const QString& key) {
        try {
            db::Query language(*connection, QStringLiteral("ADOQueryCeviri"));
            return i18n::Translator(language).Ceviri_Bul(key);
        } catch (const db::DbError&) {
            return key; // an unreadable table leaves the dialog in Qt's words, not in an error
        }
    };
}

std::function<QString(QWidget*, const QString&, const Lookup&)>& csvFileChooser()
{
    static std::function<QString(QWidget*, const QString&, const Lookup&)> chooser =
        [](QWidget* parent, const QString& name, const Lookup& lookup) {
            const QString title = lookup ? lookup(QStringLiteral("Liste_Kaydet")) : QString();
            return chooseFile(parent, lookup, title == QLatin1String("Liste_Kaydet") ? QString() : title,
                              QDir::home().filePath(name), QStringLiteral("CSV (*.csv)"), true);
        };
    return chooser;
}

void exportCsv(QWidget& owner, const QAbstractItemModel& model, const QList<int>& columns, const Lookup& lookup)
{
    guarded(&owner, [&] {
        const QString path = csvFileChooser()(owner.window(), owner.window()->windowTitle() + QStringLiteral(".csv"), lookup);
        if (path.isEmpty())
            return;
        // Names and identity numbers: for the owner's eyes only; a failed or stopped write leaves
        // any earlier file as it was.
        data::PrivateFile file(path);
        if (!file.open())
            throw writeError(lookup, path, file.errorString());
        const std::unique_ptr<CsvProgress> progress = csvProgress()(owner.window(), model.rowCount(), lookup);
        bool stopped = false;
        const bool written = writeCsv(*file.device(), model, columns, csvSeparator(), [&](int done, int rows) {
            stopped = progress && !progress->update(done, rows);
            return !stopped;
        });
        if (stopped)
            return; // the temporary file goes with `file`
        if (!written)
            throw writeError(lookup, path, file.device()->errorString());
        if (!file.commit())
            throw writeError(lookup, path, file.errorString());
    });
}

void exportCsv(DbGrid& grid)
{
    Lookup lookup;
    if (!guarded(&grid, [&] { lookup = csvLookup(grid); }))
        return;
    QList<int> columns;
    for (const GridColumn& c : grid.columns()) {
        const int index = grid.columnOf(c.fieldName);
        if (c.visible && index >= 0)
            columns << index;
    }
    exportCsv(grid, *grid.model(), columns, lookup);
}

} // namespace ui
