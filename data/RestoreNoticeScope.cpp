/*
 * A thread-local nesting depth and set of told paths; the set empties only when the outermost
 * scope ends.
 */
#include "data/RestoreNoticeScope.h"

#include <set>

namespace {

thread_local int depth = 0;
thread_local std::set<std::string> told;

} // namespace

RestoreNoticeScopeClass::RestoreNoticeScopeClass() { ++depth; }

RestoreNoticeScopeClass::~RestoreNoticeScopeClass()
{
    if (--depth == 0) told.clear();
}

bool RestoreNoticeDue(const std::string& aside) { return depth == 0 || told.insert(aside).second; }
