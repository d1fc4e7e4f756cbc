// The report list's cell order on cells of any text (a caster's source table fills the lists): the
// input holds three cells separated by zero bytes, and the order between them is a strict weak one.
#include "app/forms/report_cell_order.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring cells[3];
    int k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && k < 2)
            ++k;
        else
            cells[k] += static_cast<wchar_t>(data[i]);
    }
    const std::wstring &a = cells[0], &b = cells[1], &c = cells[2];
    for (const std::wstring& cell : cells)
        if (CompareReportCells(cell, cell) != 0 || (ReadsAsNumber(cell) && std::isnan(CellNumber(cell))))
            std::abort();
    if (CompareReportCells(a, b) != -CompareReportCells(b, a))
        std::abort();
    const int ab = CompareReportCells(a, b), bc = CompareReportCells(b, c), ac = CompareReportCells(a, c);
    if ((ab < 0 && bc < 0 && ac >= 0) || (ab == 0 && bc == 0 && ac != 0) || (ab > 0 && bc > 0 && ac <= 0))
        std::abort();
    return 0;
}
