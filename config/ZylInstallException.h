#pragma once
// The errors that the 7z client raises. The engine step or worker that uses
// the client catches them; both derive from std::exception, so a handler for
// std::exception also stops them from leaving a worker thread.
#include <windows.h>

#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>

#include <exception>
#include <string>
#include <vector>

// Error number: 16 no library file could be loaded, 17 the library has no
// "CreateObject", 18 no handler for the archive's format, 19 the archive
// cannot be opened.
using tag_err_no = boost::error_info<struct tag_err_no_, int>;
// The archive path for 19, empty otherwise.
using tag_err_msg = boost::error_info<struct tag_err_msg_, std::wstring>;

struct ZylInstallException : virtual std::exception, virtual boost::exception {
    const char* what() const noexcept override { return "ZylInstallException"; }
};

[[noreturn]] inline void ThrowInstallException(int number, const std::wstring& message = std::wstring())
{
    throw ZylInstallException() << tag_err_no(number) << tag_err_msg(message);
}

// The error number, 0 when none was attached.
inline int ErrorNumberOf(const ZylInstallException& error)
{
    const int* number = boost::get_error_info<tag_err_no>(error);
    return number ? *number : 0;
}

inline std::wstring ErrorMessageOf(const ZylInstallException& error)
{
    const std::wstring* message = boost::get_error_info<tag_err_msg>(error);
    return message ? *message : std::wstring();
}

// The message as the one argument of the error's text; none when empty.
inline std::vector<std::wstring> ErrorArgsOf(const ZylInstallException& error)
{
    const std::wstring message = ErrorMessageOf(error);
    return message.empty() ? std::vector<std::wstring>() : std::vector<std::wstring>{message};
}

// A failing or ill-typed answer of the library to a property query, with its
// HRESULT (E_FAIL for a value of the wrong type).
class ZylComError : public std::exception {
public:
    explicit ZylComError(HRESULT result) : result_(result) {}
    HRESULT Error() const noexcept { return result_; }
    const char* what() const noexcept override { return "ZylComError"; }

private:
    HRESULT result_;
};
