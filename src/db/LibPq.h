#pragma once

#include <libpq-fe.h>

namespace db {

// The PostgreSQL client library, loaded when a server is first used. Linked at build time it
// brought twenty libraries (TLS, Kerberos, LDAP) into every start of a one-desk office that never
// talks to a server. Members are named as libpq names its functions.
struct LibPq {
    decltype(&::PQclear) PQclear;
    decltype(&::PQcmdTuples) PQcmdTuples;
    decltype(&::PQconnectdbParams) PQconnectdbParams;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQexec) PQexec;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQfinish) PQfinish;
    decltype(&::PQfname) PQfname;
    decltype(&::PQftable) PQftable;
    decltype(&::PQftablecol) PQftablecol;
    decltype(&::PQftype) PQftype;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQtransactionStatus) PQtransactionStatus;
    // Pipelines (libpq 14 and later): null in an older library, which then waits for each request.
    decltype(&::PQenterPipelineMode) PQenterPipelineMode;
    decltype(&::PQexitPipelineMode) PQexitPipelineMode;
    decltype(&::PQpipelineSync) PQpipelineSync;
    decltype(&::PQsendQueryParams) PQsendQueryParams;
    decltype(&::PQgetResult) PQgetResult;
};

// The loaded library. Throws DbError naming the package when it is not installed.
const LibPq& pq();

} // namespace db
