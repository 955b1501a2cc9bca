#pragma once

#include <string>
#include <string_view>

// Russian texts in the sources are written as UTF-8 literals and turned into the
// Windows-1251 bytes the system works with by this one call: cp1251("Найти").
namespace toolkit {

std::string cp1251(std::string_view utf8);

}  // namespace toolkit
