#include "PartLayouts.h"

#include <algorithm>

namespace {

std::vector<std::vector<ImplementationID>>& Groups()
{
    // Never destroyed: the host may be stopped from a static destructor. The host binds its parts as it
    // starts, each time the same.
    static auto& groups = *new std::vector<std::vector<ImplementationID>>();
    return groups;
}

std::vector<std::vector<ImplementationID>>::iterator GroupOf(ImplementationID impl)
{
    auto& groups = Groups();
    return std::find_if(groups.begin(), groups.end(), [impl](const std::vector<ImplementationID>& g) {
        return std::find(g.begin(), g.end(), impl) != g.end();
    });
}

} // namespace

namespace PartLayouts {

void Bind(ImplementationID a, ImplementationID b)
{
    auto& groups = Groups();
    auto ga = GroupOf(a);
    if (ga == groups.end()) {
        groups.push_back({a});
        ga = groups.end() - 1;
    }
    auto gb = GroupOf(b);
    if (gb == ga)
        return;
    if (gb == groups.end()) {
        ga->push_back(b);
        return;
    }
    ga->insert(ga->end(), gb->begin(), gb->end());
    groups.erase(gb);
}

const std::vector<ImplementationID>* BoundWith(ImplementationID impl)
{
    auto& groups = Groups();
    if (groups.empty())
        return nullptr;
    auto g = GroupOf(impl);
    return g == groups.end() ? nullptr : &*g;
}

} // namespace PartLayouts
