#include "ModelWriters.h"

namespace TestModels {

bool writeWhisper(const std::string&, uint64_t, bool, std::string& error)
{
    error = "not written yet";
    return false;
}

} // namespace TestModels
