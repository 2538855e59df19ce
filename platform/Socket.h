// Thin socket layer over POSIX sockets in the shape the network code uses:
// non-blocking IPv4 TCP and UDP sockets, a per-thread last-error word with the classic socket
// error numbers, scatter sends that never raise SIGPIPE, and readiness polling with a time-out.
#pragma once

#include <cstddef>
#include <cstdint>

using SocketHandle = int;

constexpr SocketHandle kInvalidSocket = -1;
constexpr int kSocketError = -1;

// Error numbers recorded by the socket calls. The values are the classic socket error codes so
// that stored values compare the same way everywhere; errors without a match keep 20000 + errno.
enum SocketErrorCode : int
{
    kSocketOk = 0,
    kSocketErrorInterrupted = 10004,
    kSocketErrorBadHandle = 10009,
    kSocketErrorAccess = 10013,
    kSocketErrorFault = 10014,
    kSocketErrorInvalid = 10022,
    kSocketErrorTooManyOpen = 10024,
    kSocketErrorWouldBlock = 10035,
    kSocketErrorInProgress = 10036,
    kSocketErrorAlready = 10037,
    kSocketErrorNotSocket = 10038,
    kSocketErrorMessageSize = 10040,
    kSocketErrorAddressInUse = 10048,
    kSocketErrorAddressNotAvailable = 10049,
    kSocketErrorNetworkDown = 10050,
    kSocketErrorNetworkUnreachable = 10051,
    kSocketErrorConnectionAborted = 10053,
    kSocketErrorConnectionReset = 10054,
    kSocketErrorNoBuffers = 10055,
    kSocketErrorIsConnected = 10056,
    kSocketErrorNotConnected = 10057,
    kSocketErrorShutdown = 10058,
    kSocketErrorTimedOut = 10060,
    kSocketErrorConnectionRefused = 10061,
    kSocketErrorHostUnreachable = 10065,
    kSocketErrorHostNotFound = 11001,
    kSocketErrorOtherBase = 20000,
};

enum class SocketKind
{
    Stream,
    Datagram,
};

// One piece of a scatter send.
struct SocketBuffer
{
    const uint8_t* data = nullptr;
    size_t length = 0;
};

// One socket of a readiness poll: the interests in, the readiness out.
struct SocketPollEntry
{
    SocketHandle socket = kInvalidSocket;
    bool wantRead = false;
    bool wantWrite = false;
    bool wantError = false;
    bool readable = false;
    bool writable = false;
    bool failed = false;
};

// The calling thread's last socket error; calls that fail set it, nothing clears it but a set.
int SocketGetLastError();
void SocketSetLastError(int error);
// Translates an errno value into the numbering above.
int SocketErrorFromErrno(int errnoValue);

// Readiness of sockets after at most timeoutMs (0: never waits). Returns the number of entries
// with any readiness, or kSocketError with the last error set.
int SocketPoll(SocketPollEntry* entries, size_t count, int timeoutMs);

SocketHandle SocketCreate(SocketKind kind);
// Closes the handle; a failure is reported but the handle is gone either way.
int SocketClose(SocketHandle socket);
int SocketSetNonBlocking(SocketHandle socket, bool nonBlocking);
int SocketSetReuseAddress(SocketHandle socket, bool on);
int SocketSetKeepAlive(SocketHandle socket, bool on);
int SocketSetNoDelay(SocketHandle socket, bool on);

// Starts a connection to an IPv4 address and port in host order. A non-blocking connect that is
// under way fails with kSocketErrorWouldBlock, as the callers expect.
int SocketConnect(SocketHandle socket, uint32_t address, uint16_t port);
// The error a finished non-blocking connect ended with (0 when it succeeded), or kSocketError.
int SocketTakePendingError(SocketHandle socket);

int SocketBind(SocketHandle socket, uint32_t address, uint16_t port);
int SocketListen(SocketHandle socket, int backlog);
SocketHandle SocketAccept(SocketHandle socket, uint32_t* address, uint16_t* port);
// The address and port a bound socket has, host order.
int SocketGetLocalName(SocketHandle socket, uint32_t* address, uint16_t* port);

// Sends the buffers in order with as few calls as the system allows; stores the bytes taken.
// Returns 0 or kSocketError (the bytes taken before a failure still count).
int SocketSendScatter(SocketHandle socket, const SocketBuffer* buffers, size_t count, size_t* sent);
// Bytes received, 0 when the peer has closed, kSocketError on failure.
long SocketReceive(SocketHandle socket, uint8_t* data, size_t size);
long SocketSendTo(SocketHandle socket, const uint8_t* data, size_t size, uint32_t address, uint16_t port);
long SocketReceiveFrom(SocketHandle socket, uint8_t* data, size_t size, uint32_t* address, uint16_t* port);

// This machine's host name, cut to fit and always terminated.
int SocketGetHostName(char* name, size_t size);
// Blocking lookup of a host name's first IPv4 address, host order; false when there is none.
bool SocketResolveHostName(const char* name, uint32_t* address);
// Dotted-quad text of a host-order address into text (at least 16 bytes).
void SocketFormatAddress(uint32_t address, char* text, size_t size);
