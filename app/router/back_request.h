#pragma once
// A page that would lose what was typed asks before the shell's back arrow leaves it: the arrow
// hands such a page the request instead of going back, and the page leaves by itself once the
// user agrees.
class BackRequestHandler {
public:
    virtual ~BackRequestHandler() = default;
    virtual void handleBackRequest() = 0;
};
