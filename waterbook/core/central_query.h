#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "waterbook/core/central_row.h"

// Reads the water objects of the central database through ODBC (unixODBC): connects with
// a connection string, runs one statement and walks its result forwards. Columns are found
// by name without regard to letter case (servers differ in the case of the names they
// return); texts are fetched as UTF-16 and turned into Windows-1251.
namespace waterbook {

// A refusal of the server or the driver: the driver's diagnostic messages, Windows-1251.
class CentralDatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CentralQuery {
  public:
    // Connects (never prompting for a login) and runs `statement`. CentralDatabaseError when
    // the server cannot be reached, refuses the login, the statement fails or its result
    // lacks one of the columns of CentralRow.
    CentralQuery(const std::string& connectionString, const std::string& statement);
    ~CentralQuery();
    CentralQuery(const CentralQuery&) = delete;
    CentralQuery& operator=(const CentralQuery&) = delete;

    // The next result row into `row`; false after the last one.
    bool next(CentralRow& row);

  private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace waterbook
