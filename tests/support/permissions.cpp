/*
 * Takes two capabilities out of the calling thread's effective set on Linux when it runs as root,
 * and restores the saved set on destruction, which must therefore happen on the same thread. On
 * other systems it only reports whether the user is other than root.
 */
#include "permissions.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#ifdef Q_OS_LINUX

namespace {
constexpr unsigned Bypass = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

// Capabilities belong to a thread; pid 0 is the calling one.
bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Version 3 passes 64 capability bits as two structs; both bits of Bypass are below 32, so
    // they sit in data[0].
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}

FilePermissionsEnforced::FilePermissionsEnforced()
{
    if (geteuid() != 0) {
        m_active = true;
        return;
    }
    __user_cap_data_struct data[2] {};
    if (!capabilities(data, false))
        return;
    m_savedEffective = data[0].effective;
    // The permitted set keeps both bits, which is what lets the destructor raise them again.
    data[0].effective &= ~Bypass;
    m_dropped = capabilities(data, true);
    m_active = m_dropped;
}

FilePermissionsEnforced::~FilePermissionsEnforced()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] {};
    if (capabilities(data, false)) {
        data[0].effective = m_savedEffective;
        capabilities(data, true);
    }
}

#else

FilePermissionsEnforced::FilePermissionsEnforced()
{
#ifdef Q_OS_UNIX
    m_active = geteuid() != 0;
#endif
}

FilePermissionsEnforced::~FilePermissionsEnforced() = default;

#endif
