// This program's editors run on Xvfb.
#include "XServerEnvironment.h"

namespace editor_e2e
{
XServerEnvironment* gXServer = static_cast<XServerEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment(XServer::Xvfb)));
} // namespace editor_e2e
