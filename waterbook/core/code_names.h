#pragma once

#include <string>
#include <string_view>

// Names of the category and type codes of a water body (positions 10 and 11-12 of its
// code), from two fixed lists of "code,name;" items.
namespace waterbook {

// "1,Естественный;2,Искусственные;3,Модифицированный;" (Windows-1251)
const std::string& categoryList();
// "10,Водоем;11,Озеро;...;90,Торфяные угодия;" (Windows-1251)
const std::string& typeList();

// The name of `code` in `list`: from the first place where the code occurs (a plain
// substring search), skip the code and its comma, take at most the next 50 characters
// and keep them up to the first ";". A code that does not occur, or an empty one, gives an
// empty name. The window cuts long names: type 63 gives
// "Месторождение подземных вод (Подземный водный объе".
std::string codeName(std::string_view list, std::string_view code);

std::string categoryName(std::string_view code);
std::string typeName(std::string_view code);

}  // namespace waterbook
