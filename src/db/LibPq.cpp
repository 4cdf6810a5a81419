/*
 * Loads libpq at run time on the first call to pq() and resolves each function by name into one
 * static LibPq table for the whole process. std::call_once runs the load only once, even with
 * concurrent callers. Its result, the loaded flag and the failure text, is kept, so every later
 * call returns the same table or throws the same DbError.
 */
#include "LibPq.h"

#include "DbError.h"

#include <dlfcn.h>
#include <mutex>

namespace db {

namespace {

template <typename F>
bool resolve(void* library, const char* name, F& f)
{
    // dlsym gives null for a name the library lacks; the cast target is the member's own pointer
    // type.
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

} // namespace

const LibPq& pq()
{
    static LibPq api;
    static bool loaded = false;
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = QStringLiteral("The PostgreSQL client library is not installed (Debian package libpq5): %1")
                          .arg(QString::fromLocal8Bit(::dlerror()));
            return;
        }
#define MOTAVEK_RESOLVE(name) resolve(library, #name, api.name)
        // && stops at the first missing name, so dlerror below still describes that lookup.
        loaded = MOTAVEK_RESOLVE(PQclear) && MOTAVEK_RESOLVE(PQcmdTuples) && MOTAVEK_RESOLVE(PQconnectdbParams)
                 && MOTAVEK_RESOLVE(PQerrorMessage) && MOTAVEK_RESOLVE(PQexec) && MOTAVEK_RESOLVE(PQexecParams)
                 && MOTAVEK_RESOLVE(PQfinish) && MOTAVEK_RESOLVE(PQfname) && MOTAVEK_RESOLVE(PQftable)
                 && MOTAVEK_RESOLVE(PQftablecol) && MOTAVEK_RESOLVE(PQftype) && MOTAVEK_RESOLVE(PQgetisnull)
                 && MOTAVEK_RESOLVE(PQgetlength) && MOTAVEK_RESOLVE(PQgetvalue) && MOTAVEK_RESOLVE(PQnfields)
                 && MOTAVEK_RESOLVE(PQntuples) && MOTAVEK_RESOLVE(PQresultErrorField)
                 && MOTAVEK_RESOLVE(PQresultErrorMessage) && MOTAVEK_RESOLVE(PQresultStatus)
                 && MOTAVEK_RESOLVE(PQsetNoticeProcessor) && MOTAVEK_RESOLVE(PQstatus)
                 && MOTAVEK_RESOLVE(PQtransactionStatus);
        if (loaded) {
            const bool pipelines = MOTAVEK_RESOLVE(PQenterPipelineMode) && MOTAVEK_RESOLVE(PQexitPipelineMode)
                                   && MOTAVEK_RESOLVE(PQpipelineSync) && MOTAVEK_RESOLVE(PQsendQueryParams)
                                   && MOTAVEK_RESOLVE(PQgetResult);
            // Only this member is nulled, so callers test PQenterPipelineMode alone to learn
            // whether all five are usable.
            if (!pipelines)
                api.PQenterPipelineMode = nullptr;
        }
#undef MOTAVEK_RESOLVE
        if (!loaded)
            failure = QStringLiteral("The PostgreSQL client library libpq.so.5 is too old: %1")
                          .arg(QString::fromLocal8Bit(::dlerror()));
    });
    // Checked on every call, so a failed load throws each time with the stored text instead of
    // returning a half-filled table.
    if (!loaded)
        throw DbError(failure);
    return api;
}

} // namespace db
