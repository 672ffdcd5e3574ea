#include "glyphs/atlas_layout.h"

#include "glyphs/glyph_atlas.h"

namespace {

// The fewest rows at least `needed` whose cells share out evenly over n characters; when
// that would take more than twice as many rows (or over 64), the fewest that hold them all.
int RandomRows(int n) {
    const int needed = (n + kAtlasColumns - 1) / kAtlasColumns;
    for (int rows = needed; rows <= 64 && rows <= 2 * needed + 8; ++rows)
        if ((kAtlasColumns * rows) % n == 0) return rows;
    return needed;
}

int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

AtlasLayout LayOutAtlas(const std::u32string& set, const std::u32string& message) {
    AtlasLayout layout;
    const int n = static_cast<int>(set.size());
    if (n == 0) return layout;
    layout.randomRows = RandomRows(n);
    const int randomCells = kAtlasColumns * layout.randomRows;
    for (int i = 0; i < randomCells; ++i) layout.cells.push_back(set[i % n]);

    int32_t blank = -1;
    for (char32_t c : message) {
        if (c == U' ') {
            if (blank < 0) {
                blank = static_cast<int32_t>(layout.cells.size());
                layout.cells.push_back(0);
            }
            layout.messageCells.push_back(blank);
            continue;
        }
        const size_t at = layout.cells.find(c);
        layout.messageCells.push_back(static_cast<int32_t>(at != std::u32string::npos ? at : layout.cells.size()));
        if (at == std::u32string::npos) layout.cells.push_back(c);
    }
    const int usedRows = static_cast<int>((layout.cells.size() + kAtlasColumns - 1) / kAtlasColumns);
    layout.rows = PowerOfTwoAtLeast(usedRows);
    layout.cells.resize(static_cast<size_t>(kAtlasColumns) * layout.rows, 0);
    return layout;
}
