/*
 * Leaves windows with their built-in texts, whatever number is passed.
 */
#include "app/interface_localisation.h"

namespace hv::app {

void InterfaceLocalisation::localiseform(int window) const
{
    Q_UNUSED(window);
    if (language_strings.isEmpty()) return;
}

} // namespace hv::app
