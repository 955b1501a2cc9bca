// The user's folder of application settings, and folders made ready for a file name, on the
// system the test runs on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "storage/platform/folder_separator.h"
#include "storage/platform/user_config_folder.h"

namespace storage::platform {
namespace {

// Sets (or, with nothing, clears) a variable of the environment for the life of the object.
class ScopedVariable {
  public:
    // The variable's old value is saved before the new one goes in, or nothing when it was unset.
    // The destructor then puts back exactly the prior state, an unset variable included.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = std::getenv(name)) {
            before_ = before;
        }
        set(value);
    }
    ~ScopedVariable() { set(before_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value given to _putenv_s removes the variable, which is how an empty optional
        // clears it here.
        _putenv_s(name_, value ? value->c_str() : "");
#else
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
#endif
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> before_;
};

#ifdef _WIN32

TEST(UserConfigFolder, IsTheRoamingApplicationDataFolder) {
    const char* variable = std::getenv("APPDATA");
    ASSERT_NE(variable, nullptr) << "Windows sets APPDATA for every process";
    const std::string appData = variable;
    EXPECT_EQ(userConfigFolder(), appData);
    {
        ScopedVariable elsewhere("APPDATA", "C:\\settings elsewhere");
        EXPECT_EQ(userConfigFolder(), "C:\\settings elsewhere") << "the variable decides";
    }
    // With APPDATA cleared, the answer comes from the shell. It must name the same folder the
    // variable held, compared after lexical normalisation.
    ScopedVariable none("APPDATA", std::nullopt);
    const std::string known = userConfigFolder();
    EXPECT_TRUE(std::filesystem::is_directory(known)) << known;
    EXPECT_EQ(std::filesystem::path(known).lexically_normal(),
              std::filesystem::path(appData).lexically_normal())
        << "without the variable, the folder the shell knows";
}

#else

TEST(UserConfigFolder, IsXdgConfigHomeOrDotConfigInHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // Each case sets or clears both variables. The Cyrillic case checks that a two-byte UTF-8
    // letter in HOME comes back as a single Windows-1251 byte.
    const Case cases[] = {
        {"absolute XDG_CONFIG_HOME", "/etc/xdg-user", "/home/u", "/etc/xdg-user"},
        {"relative XDG_CONFIG_HOME is ignored", "rel/conf", "/home/u", "/home/u/.config"},
        {"no XDG_CONFIG_HOME", std::nullopt, "/home/u", "/home/u/.config"},
        {"Cyrillic home, Windows-1251 in memory", std::nullopt, "/home/\xd0\xaf",
         "/home/\xdf/.config"},
        {"no home either", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Both variables are restored at the end of each pass, so no case sees the previous case's
        // values.
        ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(userConfigFolder(), c.expected) << c.name;
    }
}

#endif

TEST(FolderSeparator, AddedOnlyWhereAFolderEndsWithoutOne) {
    const std::string own(1, folderSeparator());
    // An empty folder stays empty, so a bare name refers to the working folder. A folder already
    // ending in either separator is left as it is on every system.
    EXPECT_EQ(asFolderPrefix(""), "") << "the working folder";
    EXPECT_EQ(asFolderPrefix("data"), "data" + own);
    EXPECT_EQ(asFolderPrefix("/srv/data/"), "/srv/data/");
    EXPECT_EQ(asFolderPrefix("C:\\DATA\\"), "C:\\DATA\\");
#ifdef _WIN32
    EXPECT_EQ(own, "\\");
#else
    EXPECT_EQ(own, "/");
#endif
}

}  // namespace
}  // namespace storage::platform
