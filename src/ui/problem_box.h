#pragma once
// The problem box and the status line.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/failure_codes.h"
#include "ui/color_scheme.h"

namespace mkt {

// Shows the box titled "PROBLEM " + code with the message, beeps, waits for one
// key and puts the screen back as it was.
void ShowProblem(Console& console, const ColorScheme& colors, const std::string& message, int code);
// The box for a numbered failure, with the failure table's text for the code.
void ShowFailure(Console& console, const ColorScheme& colors, int code);
// The box for a problem the program found itself, about the named thing.
void ShowProblem(Console& console, const ColorScheme& colors, const OwnProblem& problem,
                 const std::string& subject = {});

// What the device or the system said about a failure ("Cannot write
// @XMKT.CFG: permission denied"), on the whole bottom row while the problem
// box is up: those words are longer than the status line. The row comes back
// as it was from column firstKept on when this goes; a caller that writes the
// status line again itself keeps only the right half.
class AnswerUnderTheBox {
 public:
  AnswerUnderTheBox(Console& console, const std::string& answer, int firstKept = 1);
  ~AnswerUnderTheBox();
  AnswerUnderTheBox(const AnswerUnderTheBox&) = delete;
  AnswerUnderTheBox& operator=(const AnswerUnderTheBox&) = delete;

 private:
  Console& console_;
  int firstKept_;
  std::vector<std::uint8_t> kept_;
};

// The columns of row 25 the status line takes.
inline constexpr int kStatusLineColumns = 39;

// Rewrites columns 1 to 39 of row 25: a blank and the first 38 characters of
// the text, black on light grey. Leaves the colours at 7 on 1.
void ShowStatus(Console& console, const std::string& text);
// A status text longer than the status line, over the whole bottom row; the
// main screen puts the row back at the next key.
void ShowWideStatus(Console& console, const std::string& text);

// "File: " and the path for the status line; a path too long for its 38
// characters keeps its end (subject, class and period) behind "...". A class
// never saved shows whenEmpty.
std::string FileStatusText(const std::string& fileName, const std::string& whenEmpty);

// The status line of a class: its file, or "File: <New File>" for a class
// never saved.
void ShowFileStatus(Console& console, const std::string& fileName);

}  // namespace mkt
