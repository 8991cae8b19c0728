// The exported prologue builder.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Prologue.h"
#include "orvogs.h"

// The caller owns the returned malloc block.
extern "C" ORVOGS_API char* collect_params(rip_params* params) {
    try {
        const std::optional<std::string> prologue = orvogs::BuildPrologue(*params);
        if (!prologue)
            return nullptr;
        char* text = static_cast<char*>(std::malloc(orvogs::kPrologueCapacity));
        if (!text)
            return nullptr;
        // The + 1 takes the NUL along; the text with it must fit in kPrologueCapacity.
        std::memcpy(text, prologue->c_str(), prologue->size() + 1);
        return text;
    } catch (const std::bad_alloc&) {
        // No exception may cross the C interface.
        return nullptr;
    }
}
