#pragma once
// Fills the "%s" of a text from a language file with values, in order. The
// text is outside input, so it is never handed to printf: "%%" is a percent
// sign, every other "%" stays as it stands, and a "%s" without a value
// becomes nothing.

#include <initializer_list>
#include <string>
#include <string_view>

namespace pel {

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace pel
