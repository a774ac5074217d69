#pragma once
// Numbers as text for people: the fewest digits that still read back as the
// same number.
#include <string>

namespace sky {

/// The shortest decimal text that reads back as exactly `value` ("0.8" for
/// 0.8f, not "0.800000011920929"); "inf", "-inf" or "nan" for those.
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

/// The same without floating-point `std::to_chars`, which the web build's
/// standard library lacks: the fewest significant digits ("%.*g") that read
/// back as `value`. It reads back as the same number as `shortest_decimal`'s
/// text; only the spelling may differ ("0.0001" for "1e-04").
std::string shortest_decimal_by_digits(float value);
std::string shortest_decimal_by_digits(double value);

}  // namespace sky
