/*
 * Runs one SQL statement against an ODBC data source and hands back its rows one at a time as
 * CentralRow values. The constructor allocates the environment, connection and statement handles
 * in that order, connects, executes the statement, and finds the eight needed result columns by
 * name; next then fetches a row and reads those columns. Each failing ODBC call becomes a
 * CentralDatabaseError carrying the driver's diagnostics. Because handles_ is already built when
 * the constructor body throws, the Handles destructor releases whatever was allocated. Text
 * crosses the ODBC boundary as UTF-16 and is converted to and from Windows-1251.
 */
#include "waterbook/core/central_query.h"

#ifdef _WIN32
#include <windows.h>  // before the ODBC headers, which take its types
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <vector>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/utf16_text.h"

namespace waterbook {
namespace {

// Passed to SQLSetConnectAttr, whose result is not checked, so a driver that rejects the attribute
// still connects.
constexpr SQLULEN kLoginTimeoutSeconds = 30;

std::string fromUtf16(const SQLWCHAR* text, std::size_t length) {
    return toolkit::utf16ToCp1251(std::u16string(text, text + length));
}

// The text ended by a zero, as the wide calls take it.
std::vector<SQLWCHAR> toUtf16(const std::string& cp1251Text) {
    const std::u16string value = toolkit::cp1251ToUtf16(cp1251Text);
    std::vector<SQLWCHAR> result(value.begin(), value.end());
    result.push_back(0);
    return result;
}

// The diagnostic records of a handle, one a line.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string result;
    // Reads at most 20 records and stops at the first call that fails, which is how the end of the
    // records shows. The length returned is the full message length, so it is clamped to the 1023
    // units the buffer holds before its zero.
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        std::array<SQLWCHAR, 6> state{};
        std::array<SQLWCHAR, 1024> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state.data(), &native,
                                            message.data(), message.size(), &length);
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        const std::size_t shown =
            std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
        if (!result.empty()) {
            result += "\r\n";
        }
        result += fromUtf16(message.data(), shown);
    }
    return result.empty() ? toolkit::cp1251("Ошибка драйвера ODBC") : result;
}

void checkResult(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
    if (!SQL_SUCCEEDED(rc)) {
        throw CentralDatabaseError(diagnostics(type, handle));
    }
}

// Column numbers of the fields of CentralRow in the result.
struct Columns {
    SQLUSMALLINT id, cipher, name, op, pr, idsubo, len, area;
};

}  // namespace

struct CentralQuery::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool connected = false;
    Columns columns{};

    // Releases handles in reverse order of allocation and only those that exist, and disconnects
    // only when connected was set after a successful connect. A constructor that throws halfway
    // therefore leaves nothing behind.
    ~Handles() {
        if (stmt != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        if (connected) {
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        }
    }

    // Compares each trimmed, upper-cased column name with an upper-case wanted name and returns
    // the index of the first match plus one, so ID in the first column gives 1. When nothing
    // matches, it throws with the missing name.
    SQLUSMALLINT column(const std::vector<std::string>& names, const char* wanted) const {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (toolkit::UpperCyr(toolkit::TrimText(names[i])) == wanted) {
                return static_cast<SQLUSMALLINT>(i + 1);
            }
        }
        throw CentralDatabaseError(toolkit::cp1251("В ответе сервера нет столбца ") + wanted);
    }

    // All eight columns must exist; extra columns and the column order are free. A name longer
    // than 255 units is cut there.
    void findColumns() {
        SQLSMALLINT count = 0;
        checkResult(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
        std::vector<std::string> names;
        for (SQLUSMALLINT n = 1; n <= count; ++n) {
            std::array<SQLWCHAR, 256> name{};
            SQLSMALLINT length = 0;
            checkResult(SQLDescribeColW(stmt, n, name.data(), name.size(), &length, nullptr,
                                        nullptr, nullptr, nullptr),
                        SQL_HANDLE_STMT, stmt);
            names.push_back(fromUtf16(
                name.data(),
                std::min<std::size_t>(static_cast<std::size_t>(length), name.size() - 1)));
        }
        columns = {column(names, "ID"),  column(names, "CIPHER"), column(names, "NAME"),
                   column(names, "OP"),  column(names, "PR"),     column(names, "IDSUBO"),
                   column(names, "LEN"), column(names, "AREA")};
    }

    // A text column of the current row, read in pieces; NULL gives an empty text.
    std::string text(SQLUSMALLINT n) const {
        std::vector<SQLWCHAR> value;
        std::array<SQLWCHAR, 256> buffer{};
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                SQLGetData(stmt, n, SQL_C_WCHAR, buffer.data(), sizeof buffer, &indicator);
            // NULL on the first piece gives an empty text; SQL_NO_DATA ends a column that has
            // already been read whole.
            if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA) {
                break;
            }
            checkResult(rc, SQL_HANDLE_STMT, stmt);
            // Each call fills at most 255 units plus a zero. The indicator holds the bytes left
            // before the call, so when it exceeds the buffer or is unknown a full 255 units came
            // back; otherwise indicator/2 units did. A 600-unit value comes back as 255, 255 and
            // then 90 units with SQL_SUCCESS.
            const std::size_t room = buffer.size() - 1;
            const std::size_t got =
                indicator == SQL_NO_TOTAL || indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) >
                                                 static_cast<SQLLEN>(room)
                    ? room
                    : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
            value.insert(value.end(), buffer.data(), buffer.data() + got);
            // SQL_SUCCESS_WITH_INFO here signals a truncated piece, so the loop asks for the next
            // one.
            if (rc == SQL_SUCCESS) {
                break;
            }
        }
        return fromUtf16(value.data(), value.size());
    }

    // A number column of the current row; NULL gives 0.
    double number(SQLUSMALLINT n) const {
        double value = 0;
        SQLLEN indicator = 0;
        checkResult(SQLGetData(stmt, n, SQL_C_DOUBLE, &value, sizeof value, &indicator),
                    SQL_HANDLE_STMT, stmt);
        // The driver converts the column to double; the indicator, not the value, tells NULL apart
        // from 0.
        return indicator == SQL_NULL_DATA ? 0 : value;
    }
};

CentralQuery::CentralQuery(const std::string& connectionString, const std::string& statement)
    : handles_(std::make_unique<Handles>()) {
    Handles& h = *handles_;
    // Without an environment handle there are no diagnostics to read, so a fixed message is used.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env))) {
        throw CentralDatabaseError(toolkit::cp1251("Нет менеджера драйверов ODBC"));
    }
    // ODBC requires the version attribute on the environment before a connection handle can be
    // allocated from it.
    checkResult(
        SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        SQL_HANDLE_ENV, h.env);
    checkResult(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc), SQL_HANDLE_ENV, h.env);
    SQLSetConnectAttr(h.dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    std::vector<SQLWCHAR> connect = toUtf16(connectionString);
    // No window and SQL_DRIVER_NOPROMPT means the driver manager never asks the user, so an
    // incomplete connection string fails with diagnostics.
    checkResult(SQLDriverConnectW(h.dbc, nullptr, connect.data(), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT),
                SQL_HANDLE_DBC, h.dbc);
    h.connected = true;
    checkResult(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &h.stmt), SQL_HANDLE_DBC, h.dbc);
    std::vector<SQLWCHAR> text = toUtf16(statement);
    checkResult(SQLExecDirectW(h.stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, h.stmt);
    // Column numbers are found once, right after execution, so next() can read every row by
    // number.
    h.findColumns();
}

// Defaulted here, where Handles is a complete type, as the std::unique_ptr deleter needs.
CentralQuery::~CentralQuery() = default;

bool CentralQuery::next(CentralRow& row) {
    Handles& h = *handles_;
    const SQLRETURN rc = SQLFetch(h.stmt);
    // At the end of the result set, next returns false and leaves row untouched; any other failure
    // throws.
    if (rc == SQL_NO_DATA) {
        return false;
    }
    checkResult(rc, SQL_HANDLE_STMT, h.stmt);
    // SQLGetData in ascending column order works with every driver.
    std::array<std::pair<SQLUSMALLINT, int>, 8> order{{{h.columns.id, 0},
                                                       {h.columns.cipher, 1},
                                                       {h.columns.name, 2},
                                                       {h.columns.op, 3},
                                                       {h.columns.pr, 4},
                                                       {h.columns.idsubo, 5},
                                                       {h.columns.len, 6},
                                                       {h.columns.area, 7}}};
    // Pairs sort by column number first, so with NAME in column 1 and ID in column 3 the name is
    // read first. The second member then picks the field in the switch, and each call overwrites
    // all eight fields of row.
    std::sort(order.begin(), order.end());
    for (const auto& [column, field] : order) {
        switch (field) {
            case 0:
                row.id = h.text(column);
                break;
            case 1:
                row.cipher = h.text(column);
                break;
            case 2:
                row.name = h.text(column);
                break;
            case 3:
                row.op = h.text(column);
                break;
            case 4:
                row.pr = h.text(column);
                break;
            case 5:
                row.idsubo = h.text(column);
                break;
            case 6:
                row.len = h.number(column);
                break;
            default:
                row.area = h.number(column);
                break;
        }
    }
    return true;
}

}  // namespace waterbook
