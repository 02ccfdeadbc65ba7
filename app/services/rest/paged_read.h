#pragma once

#include <optional>

namespace app {

struct Pagination;

// The rule of every loop that reads a list page after page: ask the next
// page only while the page number the back end answers keeps up with the
// page asked (a back end that always says "page 1" would otherwise be read
// for ever), is below its last page, and the cap is not reached.
struct PagedRead {
    static constexpr int kMaxPages = 1000;

    static bool hasNext(int requested, int answered, int lastPage, int cap = kMaxPages)
    {
        return answered >= requested && answered < lastPage && requested < cap;
    }
    // No paging block: there is no next page.
    static bool hasNext(int requested, const std::optional<Pagination> &pagination, int cap = kMaxPages);
};

} // namespace app
