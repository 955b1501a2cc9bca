/*
 * Hands the UTF-8 to Windows-1251 conversion to the storage library's code-page routine.
 */
#include "toolkit/core/cp1251.h"

#include "storage/text/code_page.h"

namespace toolkit {

std::string cp1251(std::string_view utf8) {
    return storage::text::utf8ToCp1251(utf8);
}

}  // namespace toolkit
