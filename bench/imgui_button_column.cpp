// The peer's frame: a window without background or border holding one button per label.
#include "imgui_button_column.h"

#include <imgui.h>

// The labels array is held by pointer, not copied, so it must outlive the column; ctx is the
// column's own Dear ImGui context.
struct imgui_button_column {
    ImGuiContext* ctx;
    const char* const* labels;
    int count;
};

imgui_button_column* imgui_button_column_create(const char* const* labels, int count, float display_height)
{
    IMGUI_CHECKVERSION();
    // The new context is made current before its IO and style are touched, and it is still current
    // when the caller gets the column back.
    auto* column = new imgui_button_column{ImGui::CreateContext(), labels, count};
    ImGui::SetCurrentContext(column->ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(480, display_height);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels;
    int w, h;
    // Building the font atlas here lets NewFrame run without a renderer backend, and sets the
    // white pixel's UV that the count of boxes looks for.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    // The only untextured quads are then the buttons'.
    ImGui::GetStyle().WindowBorderSize = 0;
    return column;
}

void imgui_button_column_destroy(imgui_button_column* column)
{
    ImGui::DestroyContext(column->ctx);
    delete column;
}

void imgui_button_column_frame(imgui_button_column* column)
{
    // Each call makes this column's context current, so several columns, or other contexts, may be
    // used in turn.
    ImGui::SetCurrentContext(column->ctx);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    for (int i = 0; i < column->count; i++) ImGui::Button(column->labels[i]);
    ImGui::End();
    ImGui::Render();
}

// Steps four vertices at a time, which lands on the first vertex of each quad while every shape in
// the frame is a quad; a quad whose first vertex samples the atlas's white pixel counts as a box,
// any other as a glyph.
void imgui_button_column_drawn(imgui_button_column* column, long* boxes, long* glyphs)
{
    ImGui::SetCurrentContext(column->ctx);
    const ImDrawData* d = ImGui::GetDrawData();
    ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    *boxes = *glyphs = 0;
    for (int l = 0; l < d->CmdListsCount; l++) {
        const ImVector<ImDrawVert>& v = d->CmdLists[l]->VtxBuffer;
        for (int i = 0; i < v.Size; i += 4) {
            bool plain = v[i].uv.x == white.x && v[i].uv.y == white.y;
            ++*(plain ? boxes : glyphs);
        }
    }
}
