// Fuzzes the board rules: random boards and shots through Create, Set, Match and Drop never
// crash and leave every cell either empty or holding a view of that cell.
#include <cstdlib>

#include "puzzle_board_fuzz.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        rt::Log::SetEnabled(false);
        rt::Store::OpenMemory();
        rt::Resources::SetRoots({});
        return true;
    }();
    (void)once;
    rt::Engine::Reset();
    VHPool::Reset();
    rt::Templates::Clear();
    PuzzleArea::Register();
    if (!plk::fuzz::RunBoardCase(data, size)) std::abort();
    return 0;
}
