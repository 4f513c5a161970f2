// Decoders that turn single sheet lines into record values. None of them fails:
// malformed input gives an ordinary value (0, an empty text). Characters are
// taken as signed 8-bit values wherever they enter arithmetic or comparisons.
#pragma once

#include <cstdint>

// 1 when `input` is a decimal digit, else 0; bytes from 128 on are negative.
int8_t isDigit(char input);

// The number formed by the digits of `string` in their order, whatever stands
// between them; at most eight digits are taken, so it never overflows.
int32_t ConvertString(const char *string);

// Moves the design code (from position 5 up to the first blank or the end)
// to the start of the name line, in place, and returns the line.
char *getCode(char *String);

// Moves the design name (after the first blank, up to the first pair of
// blanks or the end of the line) to the start, in place, and returns the line.
// It works on the line as getCode left it: `len` is the length of the line as
// read, whose end getCode's terminator does not change.
char *getName(char *String, int len);

// 10 * (a - 48) + (b - 48) over the signed codes of the characters at
// positions 2 and 3 (armour) or 12 and 13 (structure); a position at or
// beyond the end of the line counts as the code 0.
int16_t getArmour(const char *String);
int16_t getStruct(const char *String);

// The words the type lines are compared with, whole; any other text gives 0.
inline constexpr const char *QuadWord = "Quad", *XLWord = "XL", *DoubleWord = "Double",
                            *FerroFibreWord = "Ferro Fibre", *EndoSteelWord = "Endo Steel";

// The origin and the years that give tech base codes 1, 2 and 3 (entry 0 is
// every other pair).
inline constexpr const char *InnerSphere = "Inner Sphere";
inline constexpr int16_t TechBaseYears[4] = {0, 2750, 3050, 3055};

// 1 when the line is exactly `word`, else 0.
int16_t getWord(const char *String, const char *word);

// Whole-text type tests: 1 when the line is exactly the word above, else 0.
int16_t getType(const char *String);       // "Quad"
int16_t getEngine(const char *String);     // "XL"
int16_t getHeatSink(const char *String);   // "Double"
int16_t getArmourType(const char *String); // "Ferro Fibre"
int16_t getStructType(const char *String); // "Endo Steel"

// Tech base code: "Inner Sphere" with the year 2750, 3050 or 3055 gives 1, 2
// or 3; every other pair gives 0.
int16_t getTechBase(const char *Origin, const char *TechBase);
