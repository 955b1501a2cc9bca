#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "toolkit/tests/temp_folder.h"

namespace waterbook::test_support {

// A throwaway PostgreSQL cluster for the import tests: initdb into a temporary folder, the
// server listening only on a Unix socket in that folder, database "trp" with schema "trp"
// and the three tables of the import query. PostgreSQL refuses to run as root, so under
// root the cluster belongs to and runs as the "postgres" (or "nobody") account; as any
// other user it runs as that user. The server is stopped and the folder removed when the
// object goes.
class PostgresServer {
  public:
    PostgresServer() {
        bin_ = binFolder();
        const std::filesystem::path root = temp_.path();
        data_ = (root / "data").string();
        socket_ = (root / "socket").string();
        std::filesystem::create_directories(socket_);
        if (geteuid() == 0) {
            const char* account = getpwnam("postgres") != nullptr ? "postgres" : "nobody";
            runAs_ = std::string("runuser -u ") + account + " -- ";
            const passwd* owner = getpwnam(account);
            chmod(root.c_str(), 0755);
            if (chown(socket_.c_str(), owner->pw_uid, owner->pw_gid) != 0 ||
                !runShell("mkdir -m 700 " + data_) ||
                chown(data_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                throw std::runtime_error("cannot prepare the cluster folder");
            }
        }
        const std::string log = " >>" + (root / "server.log").string() + " 2>&1";
        if (!runShell(runAs_ + bin_ + "/initdb -A trust -U postgres -E UTF8 --locale=C -D " +
                      data_ + log) ||
            !runShell(runAs_ + bin_ + "/pg_ctl -w -D " + data_ +
                      " -o \"-c listen_addresses='' -k " + socket_ + "\" -l " + data_ +
                      "/server.log start" + log)) {
            throw std::runtime_error("cannot start the PostgreSQL test server; see " +
                                     (root / "server.log").string());
        }
        started_ = true;
        runSql("postgres", "CREATE DATABASE trp;");
        runSql("trp", kSchema);
    }
    ~PostgresServer() {
        if (started_) {
            runShell(runAs_ + bin_ + "/pg_ctl -w -m immediate -D " + data_ +
                     " stop >/dev/null 2>&1");
        }
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // An ODBC connection string to `database` through the PostgreSQL Unicode driver.
    std::string connectionString(const std::string& database = "trp") const {
        return "Driver={PostgreSQL Unicode};Servername=" + socket_ +
               ";Port=5432;Username=postgres;Database=" + database + ";";
    }

    // Runs SQL statements (UTF-8) in `database`; throws when one fails.
    void runSql(const std::string& database, const std::string& statements) const {
        const std::string script = temp_.path() + "/script.sql";
        std::ofstream(script, std::ios::trunc) << statements;
        if (!runShell(bin_ + "/psql -X -q -v ON_ERROR_STOP=1 -h " + socket_ + " -U postgres -d " +
                      database + " -f " + script + " >/dev/null")) {
            throw std::runtime_error("SQL failed: " + statements.substr(0, 200));
        }
    }

  private:
    // The three tables the import query reads. A blank code passes the code-range filter
    // of this server (a function trp.substring found before the built-in one), so that the
    // importer's handling of a blank code from a server can be tried.
    static constexpr const char* kSchema = R"(
CREATE SCHEMA trp;
CREATE TABLE trp.zwo_location (id integer PRIMARY KEY, geoloc varchar(200));
CREATE TABLE trp.zwo_water_object (id varchar(23), cipher varchar(60), name varchar(120),
                                   locid integer, insau varchar(20));
CREATE TABLE trp.zwo_waterway (woid varchar(23), length numeric(12,3), warea numeric(14,3),
                               wwelid integer, idsubo varchar(23), rus numeric(8,2));
CREATE FUNCTION trp.substring(s varchar, start integer, count integer) RETURNS text
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN btrim(s) = '' THEN '01' ELSE pg_catalog.substring(s, start, count) END $$;
ALTER DATABASE trp SET search_path = trp, pg_catalog;
)";

    static bool runShell(const std::string& command) { return std::system(command.c_str()) == 0; }

    // The newest /usr/lib/postgresql/<version>/bin that holds initdb.
    static std::string binFolder() {
        std::string best;
        int bestVersion = -1;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            const std::string version = entry.path().filename().string();
            if (std::filesystem::exists(entry.path() / "bin" / "initdb") &&
                std::atoi(version.c_str()) > bestVersion) {
                bestVersion = std::atoi(version.c_str());
                best = (entry.path() / "bin").string();
            }
        }
        if (best.empty()) {
            throw std::runtime_error("PostgreSQL server programs not found");
        }
        return best;
    }

    toolkit::test_support::TempFolder temp_;
    std::string bin_;
    std::string data_;
    std::string socket_;
    std::string runAs_;
    bool started_ = false;
};

}  // namespace waterbook::test_support
