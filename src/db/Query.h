#pragma once

#include "Field.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class DataSource;
class Statement;

// A data set over one statement: the rows held in memory (a static cursor), one current row,
// the states closed/browse/edit/insert, events around each change, and writing of the current
// row to its table by key with bound parameters.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(Query&)>;
    using FieldHandler = std::function<void(Field&)>;

    Query(Connection& connection, QString name, QObject* parent = nullptr);
    ~Query() override;

    QString name() const { return m_name; }
    Connection& connection() const { return m_connection; }

    // Statement
    void clearSql();
    void addLine(const QString& line);
    void setSql(const QString& sql);
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    void setParam(const QString& name, const QVariant& value); // names ignore case
    QVariant param(const QString& name) const;
    void clearParams();
    // Parameters without a value of their own take the field of the same name from the
    // master's current row when the query opens.
    void setMasterSource(DataSource* master) { m_master = master; }

    // Data sources over this query; their controls write pending text before a store.
    void registerSource(DataSource* source);
    void unregisterSource(DataSource* source);
    // Makes every bound control write what its user typed (done by post and before moving).
    void updateRecord();

    // Table written by post/remove, and its auto-number key column.
    void setUpdateTable(const QString& table, const QString& keyField);
    // Columns the data set declares: opening fails when one is missing from the result.
    void declareFields(const QStringList& names);
    // Lets a text column take texts up to `width` characters, for a column that receives copies
    // of a wider one (the check and the bound box follow it); set before opening.
    void setTextWidth(const QString& field, int width);
    void setDisplayFormat(const QString& field, const QString& format);
    QString displayFormat(const QString& field) const;
    void setFieldChangeHandler(const QString& field, FieldHandler handler);

    // Events of the data set
    Handler onNewRecord;
    Handler beforePost;
    Handler afterPost;
    Handler afterScroll;
    Handler beforeDelete;

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void execSql(); // a statement without rows

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_current; } // 0-based; -1 without rows
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    void append();
    void insert() { append(); }
    void edit();
    // Writes the row, then runs after-post, in one transaction: what after-post writes (a new
    // contract's accessories) is stored with the row or not at all. A failure anywhere rolls
    // both back and gives the row back in editing, as the user typed it.
    void post();
    void cancel();
    void remove();

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& fieldAt(int index) const;
    Field& fieldByName(const QString& name) const; // throws DbError when missing
    Field* findField(const QString& name) const;
    Field& operator[](const QString& name) const { return fieldByName(name); }
    int fieldIndex(const QString& name) const; // -1 when missing

    // Values of any row without moving (for grids); `row` 0-based. On a paged list this reads
    // the row's page when it is not held (and throws DbError when the engine fails).
    QVariant valueAt(int row, int column) const;

    // ---- long lists, read by pages ----------------------------------------------------------
    // Reads the rows as they are asked for instead of all on opening: opening reads the row
    // count (a count statement) and the keys of the first rows; rows are read by their key
    // (`keyField`, a unique column of the result), `pageSize` at a time, and only the
    // `pagesKept` pages looked at last stay in memory. The keys of the last rows are read in
    // reverse order, so the end of a long list is as near as its start; a row far from both
    // reads the whole list of keys once. The statement's own trailing "Order by" (its terms
    // naming result columns) gives the order. The statement stays open only while a page is
    // read, so a list on screen never holds the file from another desk. Read-only.
    void setPaging(const QString& keyField, int pageSize = 100, int pagesKept = 20);
    bool isPaged() const { return m_pager != nullptr; }
    int pageSize() const;
    // Rows held in memory now (a paged list's pages; every row of a plain one).
    int rowsHeld() const;

    // Sorts a paged list by `field` in the database (texts in Turkish alphabetical order, ties
    // newest key first) and stands on its first row; an empty field gives the statement's own
    // order back. Ignored by a list that is not paged.
    void sortBy(const QString& field, bool descending);
    QString sortField() const;
    bool isSortedDescending() const;

    // Grouping a paged list in the database. A filter keeps the rows whose `field` holds one of
    // `stored` (values as stored; an empty text takes NULL along).
    struct Filter {
        QString field;
        QVariantList stored;
    };
    struct ValueCount {
        QVariantList stored; // per field, as in the file
        QVariantList values; // per field, as the field reads it (a date as a date)
        qint64 count = 0;
        qint64 firstPlace = 0; // of its row met first: the smaller, the earlier in the list
    };
    // The list's rows within `filters`, counted by each combination of the stored values of
    // `fields` (every spelling apart).
    std::vector<ValueCount> countBy(const QStringList& fields, const QList<Filter>& filters = {}) const;
    // The rows within `filters`, as row numbers in the list's order.
    std::vector<int> rowsWhere(const QList<Filter>& filters) const;
    // The key of a paged list's row (reads keys as valueAt does); 0 when out of range.
    qint64 keyAt(int row) const;

    // While one lives, a paged list read from start to end (written to a spreadsheet) reads
    // larger pages through one statement prepared once, and keeps only the last two pages. The
    // statement is reset after each page, so no read holds the file between pages, and it goes
    // with the scope (ended or stopped). Without paging it does nothing.
    class ReadThrough {
    public:
        explicit ReadThrough(const Query& query);
        ~ReadThrough();
        ReadThrough(const ReadThrough&) = delete;
        ReadThrough& operator=(const ReadThrough&) = delete;

    private:
        const Query& m_query;
        int m_pageSize = 0;
        int m_pagesKept = 0;
    };

    // Used by Field.
    QVariant currentValue(int column) const;
    void writeValue(Field& field, const QVariant& value);

    // What a store that fails after writing gives back: the statement, the state, the row being
    // edited and where it was.
    struct EditSnapshot {
        QStringList lines;
        QHash<QString, QVariant> params;
        State state = State::Inactive;
        std::vector<QVariant> buffer;
        std::vector<QVariant> editBase;
        int current = -1;
        int savedCurrent = -1;
        bool modified = false;
    };

signals:
    void stateChanged();
    void recordChanged();            // the current row or the row set changed as a whole
    void fieldChanged(db::Field* f); // one column of the current row was written
    void rowsReset();                // opened, closed, or rows added/removed
    void rowAboutToBeRemoved(int row); // remove() goes on to take the row out

private:
    struct Column {
        QString name;
        FieldKind kind;
        int size;
        QString table;      // origin table, empty for expressions
        QString originName; // origin column
    };
    struct FieldConfig {
        QString displayFormat;
        int width = 0; // a wider width than the column declares (0: the declared one)
        FieldHandler onChange;
    };
    using Row = std::vector<QVariant>;

    void requireActive(const char* what) const;
    void requireRow(const char* what) const;
    void buildFields(const std::vector<Column>& columns);
    void setState(State s);
    void doAfterScroll();
    void bindParams(Statement& st) const;
    QVariant readColumn(const Statement& st, int i, FieldKind kind) const;
    QVariant cooked(int column, const QVariant& stored) const;
    Row cookedRow(const Row& row) const;
    void writeInsert();
    void writeUpdate();
    const FieldConfig* config(const QString& field) const;
    bool isKey(const Field& f) const;
    void checkBrowse(); // posts a pending edit before moving
    EditSnapshot editSnapshot() const;
    // Reopens the snapshot's statement and puts the edited row back as it was typed; no
    // handler runs on its values (they went through them already).
    void restoreEdit(const EditSnapshot& s);
    void requireUpdatable() const;
    std::vector<Column> columnsOf(const Statement& s, bool row) const;
    void checkDeclared(const std::vector<Column>& columns) const;
    void openPaged();
    void requireNotPaged(const char* what) const;
    const Row* pagedRow(int row) const;
    std::vector<qint64> readKeys(bool backwards, int limit) const; // limit 0: all
    void loadAllKeys() const;
    bool sortIsText() const;

    struct Pager;
    std::unique_ptr<Pager> m_pager;

    Connection& m_connection;
    QString m_name;
    QStringList m_lines;
    QHash<QString, QVariant> m_params; // lower-case name
    DataSource* m_master = nullptr;
    std::vector<DataSource*> m_sources;
    QString m_updateTable;
    QString m_keyField;
    QStringList m_declared;
    QHash<QString, FieldConfig> m_config; // lower-case field name

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Column> m_columns;
    QHash<QString, int> m_fieldIndex; // lower-case name
    std::vector<Row> m_rows;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    Row m_buffer;     // the row being edited or inserted
    Row m_editBase;   // the row as it was read when its edit began: what an update expects to find
    int m_savedCurrent = -1; // row shown before an insert
    bool m_modified = false;
};

} // namespace db
