#pragma once

#include "support/TestSupport.h"

#include "context/AppContext.h"
#include "data/DataModule.h"
#include "i18n/Language.h"

#include <QDateTime>

namespace testing {

// What the program gives a window (data module, language, clock, prompts) over a fresh database,
// without the contract window: for a window built and tested on its own.
struct WindowContext {
    explicit WindowContext(const data::NewDatabaseOptions& options = {}, const QString& setupSql = QString())
        : db(options), scope(prompts), dataModule(prepared(db, setupSql) + "/MOTAVEK"), context(dataModule)
    {
        dataModule.DataModuleCreate();
        i18n::useDatabaseLanguage(dataModule.ADOQueryLanguage);
        context.clock = [this] { return now; };
    }

    TestDatabase db;
    ScriptedPrompts prompts;
    ui::ScopedPrompts scope;
    TDataModule1 dataModule;
    ctx::AppContext context;
    QDateTime now {QDate(2026, 5, 10), QTime(9, 30, 0)};

private:
    static QString prepared(TestDatabase& db, const QString& setupSql)
    {
        if (!setupSql.isEmpty())
            db.exec(setupSql);
        return db.folder();
    }
};

} // namespace testing
