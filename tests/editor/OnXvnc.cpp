// This program's editors run on Xvnc, which applies the keymaps that the keyboard tests switch to.
#include "XServerEnvironment.h"

namespace editor_e2e
{
XServerEnvironment* gXServer = static_cast<XServerEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment(XServer::Xvnc)));
} // namespace editor_e2e
