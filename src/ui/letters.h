#pragma once
// The letters of code page 437 beyond a to z: the accented Latin letters
// (names like Nunez and Muller keep their accents) and the Greek ones.

namespace mkt {

// True for a code page 437 letter above 127.
bool IsLetterBeyondAscii(char byte);

// The plain capital a name sorts under: A to Z for a to z, for A to Z and for
// their accented forms (an A with a ring sorts with the A names, sharp s with
// the S names). Any other byte, Greek letters included, is itself.
char SortLetter(char byte);

}  // namespace mkt
