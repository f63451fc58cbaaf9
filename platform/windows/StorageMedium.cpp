#include "platform/StorageMedium.h"

namespace mv::platform {

TMedium DescribeMedium(TFileStream&)
{
    // The device under a Windows file is not looked at: the wipe says it cannot tell.
    TMedium medium;
    medium.Kind = TMediumKind::UnknownDevice;
    return medium;
}

} // namespace mv::platform
