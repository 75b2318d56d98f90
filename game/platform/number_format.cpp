// The number format of the game's BASIC: a blank or a minus sign, the
// digits, one trailing blank.
//
// Single precision: the value is first rounded to a float. Whole values
// print all their digits, however many (a float of ten million or more
// prints the whole number it holds, 123456789 as 123456792). Other values
// print up to 7 significant digits without a leading zero (".5"), in
// exponent form ("1E-05") below 0.0001.
// Double precision (money): whole values likewise; others up to 16
// significant digits, exponent marked "D" as BASIC marks doubles.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/platform/platform.h"

namespace tavarix {

namespace {

std::string Format(double value, int digits, char exponentMark) {
    if (std::isnan(value)) return " NaN ";
    if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
    std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
    double magnitude = std::fabs(value);
    char text[400];
    if (magnitude == std::floor(magnitude)) {
        std::snprintf(text, sizeof text, "%.0f", magnitude);
        return sign + text + " ";
    }
    std::snprintf(text, sizeof text, "%.*G", digits, magnitude);
    std::string digitsText = text;
    size_t e = digitsText.find('E');
    if (e != std::string::npos) {
        digitsText[e] = exponentMark;
    } else if (digitsText.compare(0, 2, "0.") == 0) {
        digitsText.erase(0, 1);
    }
    return sign + digitsText + " ";
}

}  // namespace

std::string FormatSingle(double value) {
    return Format(double(float(value)), 7, 'E');
}

std::string FormatDouble(double value) {
    return Format(value, 16, 'D');
}

}  // namespace tavarix
