// What the Markdown viewer's tests and its oracle tool read of a drawn text block: its runs as one
// string, the lines it wrapped into joined by "/".
#pragma once

#include <string>

#include "widgets/rich/markdown_render.h"

inline std::string markdown_runs_of(const qel_markdown_text_payload* p)
{
    std::string s;
    for (int32_t i = 0; i < p->count; i++) {
        if (i && p->runs[i].line != p->runs[i - 1].line) s += "/";
        s.append(p->runs[i].text, (size_t)p->runs[i].length);
    }
    return s;
}
