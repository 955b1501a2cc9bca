/*
 * Turns category and type codes of a water body into names by searching two fixed "code,name;"
 * lists, each converted to Windows-1251 once, on first use, and kept for the life of the program.
 */
#include "waterbook/core/code_names.h"

#include "toolkit/core/cp1251.h"

namespace waterbook {

namespace {

// Bytes taken at most for a name; the lists are single-byte Windows-1251, so this is also 50
// characters.
constexpr std::size_t kNameWindow = 50;

}  // namespace

const std::string& categoryList() {
    static const std::string list =
        toolkit::cp1251("1,Естественный;2,Искусственные;3,Модифицированный;");
    return list;
}

const std::string& typeList() {
    static const std::string list = toolkit::cp1251(
        "10,Водоем;11,Озеро;12,Пруд;13,Обводненный карьер (Водоем);14,Водохранилище;"
        "20,Водоток;21,Река;22,Ручей;23,Канал;24,Лог;25,Балка;"
        "30,Болото;31,Низинное (Болото);32,Верховное (Болото);33,Переходное (Болото);"
        "40,Природный выход подземных вод;41,Родник;"
        "42,Гейзер (Природный выход подземных вод);"
        "50,Море;51,Сор. (часть моря);52,Залив (часть моря);53,Лагуна (часть моря);"
        "54,Разлив (часть моря);55,Пролив (часть моря);56,Лиман (часть моря);57,Бухта;"
        "58,Губа;59,Горло;"
        "60,Подземный водный объект;61,Водоносный горизонт (Подземный водный объект);"
        "62,Бассейн подземных вод (Подземный водный объект);"
        "63,Месторождение подземных вод (Подземный водный объект);"
        "70,Ледник/снежник;71,Ледник;72,Снежник;80,Фены;90,Торфяные угодия;");
    return list;
}

std::string codeName(std::string_view list, std::string_view code) {
    if (code.empty()) {
        return {};
    }
    const std::size_t found = list.find(code);
    if (found == std::string_view::npos) {
        return {};
    }
    // Example: code "21" in the type list is found at "21,Река;", so start lands on "Р" and the
    // window up to ";" gives "Река".
    const std::size_t start = found + code.size() + 1;  // past the code and its comma
    // A code at the very end of the list has nothing after its comma; returning early also keeps
    // substr from getting a start past the end.
    if (start >= list.size()) {
        return {};
    }
    const std::string_view window = list.substr(start, kNameWindow);
    return std::string(window.substr(0, window.find(';')));
}

std::string categoryName(std::string_view code) {
    return codeName(categoryList(), code);
}

std::string typeName(std::string_view code) {
    return codeName(typeList(), code);
}

}  // namespace waterbook
