/*
 * Explains to a user why a serial device file cannot be opened, using the group that owns it
 * according to stat and the group databases. portAccessHint chooses one of three messages: joining
 * the group cannot help, the user has joined but this session lacks the group, or the user should
 * join it. The two group checks differ. processHasGroup looks at the groups this process runs
 * with, and userListedInGroup at what the database lists for the user now.
 */
#include "vantorix/PortAccessHint.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorix {

namespace {

QString groupName(gid_t gid)
{
    const group* entry = ::getgrgid(gid);
    // A group missing from the database is shown by its number.
    return entry != nullptr ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

bool processHasGroup(gid_t gid)
{
    if (::getegid() == gid) {
        return true;
    }
    // Asking with size zero returns the count of supplementary groups; the second call may fill
    // fewer, so only the filled entries are scanned.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<size_t>(i)] == gid) {
            return true;
        }
    }
    return false;
}

// Whether the group database lists the user in the group, whatever this login was given.
bool userListedInGroup(gid_t gid)
{
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr) {
        return false;
    }
    const QByteArray name(user->pw_name);
    const gid_t primary = user->pw_gid;
    if (primary == gid) {
        return true;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // 64 entries are tried first; when the user has more, getgrouplist fails and sets count to the
    // size it needs, and one retry with that size follows.
    if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<size_t>(i)] == gid) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString portAccessHint(const QString& path)
{
    struct stat status {};
    // A path that cannot be examined gives empty text instead of a hint.
    if (::stat(path.toLocal8Bit().constData(), &status) != 0) {
        return {};
    }
    const QString group = groupName(status.st_gid);
    const bool groupMayUse = (status.st_mode & S_IRGRP) != 0 && (status.st_mode & S_IWGRP) != 0;
    // Joining root's group is no fix to suggest, and joining a group without read and write
    // access gains nothing.
    if (status.st_gid == 0 || !groupMayUse) {
        return QStringLiteral("You may not open %1, and joining its group (%2) would not help.\n"
                              "Ask the computer's administrator for read and write access to it.")
            .arg(path, group);
    }
    // Listed in the database but missing from the process means the membership was added after
    // this session started.
    if (!processHasGroup(status.st_gid) && userListedInGroup(status.st_gid)) {
        return QStringLiteral("You may not open %1 yet: you have joined its group %2, but this login\n"
                              "started before that. Log out and log in again (or restart the computer).")
            .arg(path, group);
    }
    return QStringLiteral("You may not open %1: it belongs to the group %2, which you are not in.\n"
                          "Add yourself to that group with\n"
                          "  sudo usermod -aG %2 $USER\n"
                          "then log out and log in again.")
        .arg(path, group);
}

}  // namespace vantorix
