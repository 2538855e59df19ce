// POSIX implementation of the socket layer: errno is turned into the recorded error numbers, and
// every send passes MSG_NOSIGNAL so that a peer that went away is an error, not a signal.
#include "platform/Socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace
{
thread_local int t_lastError = 0;

int Fail(int errnoValue)
{
    t_lastError = SocketErrorFromErrno(errnoValue);
    return kSocketError;
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    return in;
}

int SetIntOption(SocketHandle socket, int level, int option, bool on)
{
    const int value = on ? 1 : 0;
    if (setsockopt(socket, level, option, &value, sizeof(value)) != 0)
    {
        return Fail(errno);
    }
    return 0;
}

#ifdef IOV_MAX
constexpr size_t kMaxScatter = IOV_MAX;
#else
constexpr size_t kMaxScatter = 1024;
#endif
} // namespace

int SocketGetLastError()
{
    return t_lastError;
}

void SocketSetLastError(int error)
{
    t_lastError = error;
}

int SocketErrorFromErrno(int errnoValue)
{
    switch (errnoValue)
    {
    case 0:
        return kSocketOk;
    case EINTR:
        return kSocketErrorInterrupted;
    case EBADF:
        return kSocketErrorBadHandle;
    case EACCES:
    case EPERM:
        return kSocketErrorAccess;
    case EFAULT:
        return kSocketErrorFault;
    case EINVAL:
        return kSocketErrorInvalid;
    case EMFILE:
    case ENFILE:
        return kSocketErrorTooManyOpen;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return kSocketErrorWouldBlock;
    case EINPROGRESS:
        return kSocketErrorInProgress;
    case EALREADY:
        return kSocketErrorAlready;
    case ENOTSOCK:
        return kSocketErrorNotSocket;
    case EMSGSIZE:
        return kSocketErrorMessageSize;
    case EADDRINUSE:
        return kSocketErrorAddressInUse;
    case EADDRNOTAVAIL:
        return kSocketErrorAddressNotAvailable;
    case ENETDOWN:
        return kSocketErrorNetworkDown;
    case ENETUNREACH:
        return kSocketErrorNetworkUnreachable;
    case ECONNABORTED:
        return kSocketErrorConnectionAborted;
    case ECONNRESET:
    case EPIPE:
        return kSocketErrorConnectionReset;
    case ENOBUFS:
    case ENOMEM:
        return kSocketErrorNoBuffers;
    case EISCONN:
        return kSocketErrorIsConnected;
    case ENOTCONN:
        return kSocketErrorNotConnected;
    case ESHUTDOWN:
        return kSocketErrorShutdown;
    case ETIMEDOUT:
        return kSocketErrorTimedOut;
    case ECONNREFUSED:
        return kSocketErrorConnectionRefused;
    case EHOSTUNREACH:
        return kSocketErrorHostUnreachable;
    default:
        return kSocketErrorOtherBase + errnoValue;
    }
}

int SocketPoll(SocketPollEntry* entries, size_t count, int timeoutMs)
{
    std::vector<pollfd> fds(count);
    for (size_t i = 0; i < count; ++i)
    {
        fds[i].fd = entries[i].socket;
        fds[i].events =
            static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    int result;
    do
    {
        result = poll(fds.data(), fds.size(), timeoutMs);
    } while (result < 0 && errno == EINTR && timeoutMs == 0);
    if (result < 0)
    {
        return Fail(errno);
    }
    int ready = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const short revents = fds[i].revents;
        SocketPollEntry& entry = entries[i];
        // A closed peer makes the socket readable (the read then sees the end), as with select().
        entry.readable = entry.wantRead && (revents & (POLLIN | POLLHUP)) != 0;
        entry.writable = entry.wantWrite && (revents & POLLOUT) != 0 && (revents & POLLERR) == 0;
        entry.failed = entry.wantError && (revents & (POLLERR | POLLNVAL)) != 0;
        if (entry.readable || entry.writable || entry.failed)
        {
            ++ready;
        }
    }
    return ready;
}

SocketHandle SocketCreate(SocketKind kind)
{
    const int type = kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
    const int protocol = kind == SocketKind::Stream ? IPPROTO_TCP : IPPROTO_UDP;
    const int handle = socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (handle < 0)
    {
        Fail(errno);
        return kInvalidSocket;
    }
    return handle;
}

int SocketClose(SocketHandle socket)
{
    if (close(socket) != 0)
    {
        return Fail(errno);
    }
    return 0;
}

int SocketSetNonBlocking(SocketHandle socket, bool nonBlocking)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
    {
        return Fail(errno);
    }
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (fcntl(socket, F_SETFL, wanted) != 0)
    {
        return Fail(errno);
    }
    return 0;
}

int SocketSetReuseAddress(SocketHandle socket, bool on)
{
    return SetIntOption(socket, SOL_SOCKET, SO_REUSEADDR, on);
}

int SocketSetKeepAlive(SocketHandle socket, bool on)
{
    return SetIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, on);
}

int SocketSetNoDelay(SocketHandle socket, bool on)
{
    return SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, on);
}

int SocketConnect(SocketHandle socket, uint32_t address, uint16_t port)
{
    const sockaddr_in in = MakeAddress(address, port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0)
    {
        // A connect under way is reported the way the callers know it: as "would block".
        const int error = errno == EINPROGRESS ? EWOULDBLOCK : errno;
        return Fail(error);
    }
    return 0;
}

int SocketTakePendingError(SocketHandle socket)
{
    int value = 0;
    socklen_t length = sizeof(value);
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &value, &length) != 0)
    {
        return Fail(errno);
    }
    return SocketErrorFromErrno(value);
}

int SocketBind(SocketHandle socket, uint32_t address, uint16_t port)
{
    const sockaddr_in in = MakeAddress(address, port);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0)
    {
        return Fail(errno);
    }
    return 0;
}

int SocketListen(SocketHandle socket, int backlog)
{
    if (listen(socket, backlog) != 0)
    {
        return Fail(errno);
    }
    return 0;
}

SocketHandle SocketAccept(SocketHandle socket, uint32_t* address, uint16_t* port)
{
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    const int handle = accept4(socket, reinterpret_cast<sockaddr*>(&in), &length, SOCK_CLOEXEC);
    if (handle < 0)
    {
        Fail(errno);
        return kInvalidSocket;
    }
    if (address != nullptr)
    {
        *address = ntohl(in.sin_addr.s_addr);
    }
    if (port != nullptr)
    {
        *port = ntohs(in.sin_port);
    }
    return handle;
}

int SocketGetLocalName(SocketHandle socket, uint32_t* address, uint16_t* port)
{
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&in), &length) != 0)
    {
        return Fail(errno);
    }
    if (address != nullptr)
    {
        *address = ntohl(in.sin_addr.s_addr);
    }
    if (port != nullptr)
    {
        *port = ntohs(in.sin_port);
    }
    return 0;
}

int SocketSendScatter(SocketHandle socket, const SocketBuffer* buffers, size_t count, size_t* sent)
{
    *sent = 0;
    std::vector<iovec> vectors;
    size_t next = 0;
    while (next < count)
    {
        // The system takes at most IOV_MAX pieces per call; more pieces take more calls.
        const size_t batch = std::min(count - next, kMaxScatter);
        vectors.resize(batch);
        size_t batchBytes = 0;
        for (size_t i = 0; i < batch; ++i)
        {
            vectors[i].iov_base = const_cast<uint8_t*>(buffers[next + i].data);
            vectors[i].iov_len = buffers[next + i].length;
            batchBytes += buffers[next + i].length;
        }
        msghdr header{};
        header.msg_iov = vectors.data();
        header.msg_iovlen = batch;
        ssize_t result;
        do
        {
            result = sendmsg(socket, &header, MSG_NOSIGNAL);
        } while (result < 0 && errno == EINTR);
        if (result < 0)
        {
            return Fail(errno);
        }
        *sent += static_cast<size_t>(result);
        if (static_cast<size_t>(result) < batchBytes)
        {
            break;
        }
        next += batch;
    }
    return 0;
}

long SocketReceive(SocketHandle socket, uint8_t* data, size_t size)
{
    ssize_t result;
    do
    {
        result = recv(socket, data, size, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
    {
        return Fail(errno);
    }
    return static_cast<long>(result);
}

long SocketSendTo(SocketHandle socket, const uint8_t* data, size_t size, uint32_t address, uint16_t port)
{
    const sockaddr_in in = MakeAddress(address, port);
    const ssize_t result =
        sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&in), sizeof(in));
    if (result < 0)
    {
        return Fail(errno);
    }
    return static_cast<long>(result);
}

long SocketReceiveFrom(SocketHandle socket, uint8_t* data, size_t size, uint32_t* address, uint16_t* port)
{
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    const ssize_t result = recvfrom(socket, data, size, 0, reinterpret_cast<sockaddr*>(&in), &length);
    if (result < 0)
    {
        return Fail(errno);
    }
    *address = ntohl(in.sin_addr.s_addr);
    *port = ntohs(in.sin_port);
    return static_cast<long>(result);
}

int SocketGetHostName(char* name, size_t size)
{
    if (size == 0)
    {
        return Fail(EINVAL);
    }
    if (gethostname(name, size) != 0)
    {
        name[0] = '\0';
        return Fail(errno);
    }
    name[size - 1] = '\0';
    return 0;
}

bool SocketResolveHostName(const char* name, uint32_t* address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr)
    {
        t_lastError = kSocketErrorHostNotFound;
        return false;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    *address = ntohl(in->sin_addr.s_addr);
    freeaddrinfo(result);
    return true;
}

void SocketFormatAddress(uint32_t address, char* text, size_t size)
{
    std::snprintf(text, size, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
}
