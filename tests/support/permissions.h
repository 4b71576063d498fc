#pragma once

// Makes the calling thread obey file permissions even when it runs as root, by
// dropping the capabilities that bypass them from its effective set while this lives.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced();
    ~FilePermissionsEnforced();
    FilePermissionsEnforced(const FilePermissionsEnforced &) = delete;
    FilePermissionsEnforced &operator=(const FilePermissionsEnforced &) = delete;

    // False when root's bypass could not be dropped: an unreadable file stays readable.
    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_dropped = false;
    unsigned m_savedEffective = 0;
};
