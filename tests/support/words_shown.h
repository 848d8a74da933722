// A message as the programs' one writer of lines shows it (words_line), for tests that read what
// a person reads rather than the marks of the words it quotes.
#pragma once

#include <string>

#include "engine/words.h"

inline std::string words_shown(const char* message)
{
    std::string line(words_line(nullptr, 0, message) + 1, '\0');
    line.resize(words_line(line.data(), line.size(), message));
    return line;
}
