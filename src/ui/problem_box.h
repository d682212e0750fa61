#pragma once
// The problem box and the status line.

#include <string>

#include "model/color_scheme.h"
#include "platform/console.h"
#include "platform/failure_codes.h"

namespace mkt {

// Shows the box titled "PROBLEM " + code with the message, beeps, waits for one
// key and puts the screen back as it was.
void ShowProblem(Console& console, const ColorScheme& colors, const std::string& message, int code);
// The box for a numbered failure, with the failure table's text for the code.
void ShowFailure(Console& console, const ColorScheme& colors, int code);
// The box for a problem the program found itself, about the named thing.
void ShowProblem(Console& console, const ColorScheme& colors, const OwnProblem& problem,
                 const std::string& subject = {});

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
