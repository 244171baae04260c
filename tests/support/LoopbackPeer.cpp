#include "support/LoopbackPeer.h"

#include "support/Wait.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}
} // namespace

int LoopbackConnect(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    LoopbackClose(fd);
    return -1;
}

int LoopbackListen(uint16_t* port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd, 4) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    {
        *port = ntohs(address.sin_port);
        return fd;
    }
    LoopbackClose(fd);
    return -1;
}

int LoopbackAccept(int listener, int milliseconds)
{
    pollfd waiting = {listener, POLLIN, 0};
    // poll returns 1 only when a connection is waiting, so a timeout or error gives -1 instead of
    // blocking in accept.
    if (listener < 0 || poll(&waiting, 1, milliseconds) != 1)
        return -1;
    return accept(listener, nullptr, nullptr);
}

bool LoopbackSendDelivered(int fd, const std::vector<uint8_t>& bytes, int milliseconds)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // MSG_NOSIGNAL turns a closed peer into an error return rather than SIGPIPE; short sends
        // loop until every byte is taken.
        ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return WaitUntil(
        [fd]
        {
            int unacknowledged = -1;
            // SIOCOUTQ counts bytes still in the send queue, so zero means the peer has
            // acknowledged them all.
            return ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
        },
        milliseconds);
}

void LoopbackClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

namespace
{
// This process's descriptor of the socket from 127.0.0.1:localPort to
// 127.0.0.1:peerPort, or -1.
int OwnSocket(uint16_t localPort, uint16_t peerPort)
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(folder))
    {
        // atoi turns "." and ".." into 0; the name check below skips them.
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local = {};
        sockaddr_in peer = {};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // Descriptors that are not connected sockets fail getsockname or getpeername and are
        // passed over; the first match wins.
        if (entry->d_name[0] != '.' &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == localPort &&
            ntohs(peer.sin_port) == peerPort)
        {
            found = fd;
            break;
        }
    }
    closedir(folder);
    return found;
}
} // namespace

int LoopbackNoDelay(uint16_t localPort, uint16_t peerPort)
{
    int value = 0;
    socklen_t length = sizeof value;
    const int fd = OwnSocket(localPort, peerPort);
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0)
        return -1;
    // getsockopt may report any nonzero value, so it is folded to 1.
    return value != 0 ? 1 : 0;
}

int64_t LoopbackBytesTaken(uint16_t localPort, uint16_t peerPort)
{
    tcp_info info = {};
    socklen_t length = sizeof info;
    const int fd = OwnSocket(localPort, peerPort);
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return -1;
    // One snapshot: what went out once (retransmissions aside) and what waits
    // in the send queue.
    return static_cast<int64_t>(info.tcpi_bytes_sent - info.tcpi_bytes_retrans +
                                info.tcpi_notsent_bytes);
}
