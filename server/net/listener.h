// The score server's listening socket.
#pragma once
#include <string>

namespace scored {

// A listening TCP socket, non-blocking and close-on-exec, on `address` (numeric or a name) and
// `port` (0: any free one): the first address the lookup finds that can be bound and listened
// on. Its descriptor, with the port it got in `bound_port`; -1 when there is none, with the
// reason in `error`: the lookup's, or why each address found could not be listened on.
int OpenListener(const std::string& address, int port, int* bound_port, std::string* error);

}  // namespace scored
