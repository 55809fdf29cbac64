#pragma once
// One user action that meets the sets more than once, as the listing of the sets and then the open of the
// chosen one do. While an object of this class lives on a thread, a set an interrupted save left aside that
// cannot be put back is told once on that thread, though the listing and the open each find it. Without
// one, each listing and each open tells it.
#include <string>

class RestoreNoticeScopeClass {
public:
    RestoreNoticeScopeClass();
    ~RestoreNoticeScopeClass();
    RestoreNoticeScopeClass(const RestoreNoticeScopeClass&) = delete;
    RestoreNoticeScopeClass& operator=(const RestoreNoticeScopeClass&) = delete;
};

// Whether the set lying aside at aside is to be told now: always outside a scope, the first time within one.
bool RestoreNoticeDue(const std::string& aside);
