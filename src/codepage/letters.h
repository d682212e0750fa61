#pragma once
// The letters of code page 437: a to z and A to Z, the accented Latin letters
// beyond them (names like Nunez and Muller keep their accents) and the Greek
// ones; how letters change case and how texts compare by character code.

#include <string>
#include <string_view>

namespace mkt {

// True for a code page 437 letter above 127.
bool IsLetterBeyondAscii(char byte);

// The plain letter of an accented one, in its case ('a' for an a with a
// ring, 'A' for an A with one, 's' for sharp s); 0 for any other byte,
// Greek letters and plain letters included.
char BaseLetter(char byte);

// A to Z for a to z, any other byte as it is. Only a to z change case, so
// names compare the same whatever the code page.
char UpperAscii(char byte);
std::string UpperAscii(std::string text);
// Names compared as DOS compares them: A to Z the same as a to z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The plain capital a name sorts under: A to Z for a to z, for A to Z and for
// their accented forms (an A with a ring sorts with the A names, sharp s with
// the S names). Any other byte, Greek letters included, is itself.
char SortLetter(char byte);

// By character code (bytes unsigned), character by character; a prefix sorts
// first.
bool CodeOrderBefore(const std::string& a, const std::string& b);

}  // namespace mkt
