#pragma once

#include <string_view>

namespace toolkit {

// Shows the trimmed text in a modal information box with an OK button; always true. Every
// informational message of both programs goes through here.
bool ShowInfo(std::string_view text);

}  // namespace toolkit
