#pragma once
// What the HttpClient hands back for one request: whether the transfer
// succeeded, the response code (0 when nothing was received), the raw header
// bytes as received (status lines and header lines, line ends included) and
// the body bytes.
#include <string>
#include <vector>

#include "base/CCHeld.h"
#include "network/HttpRequest.h"

NS_CC_BEGIN
namespace network {

class HttpResponse : public Ref {
 public:
  // Holds the request for as long as the response lives.
  explicit HttpResponse(HttpRequest* request) { _request = request; }
  ~HttpResponse() override;

  HttpRequest* getHttpRequest() const { return _request; }

  bool isSucceed() const { return _succeed; }
  void setSucceed(bool succeed) { _succeed = succeed; }
  long getResponseCode() const { return _responseCode; }
  void setResponseCode(long code) { _responseCode = code; }

  std::vector<char>* getResponseData() { return &_data; }
  std::vector<char>* getResponseHeader() { return &_header; }
  std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }

  // libcurl's result code of the transfer (0 when it succeeded; a refusal
  // before any transfer gives the code libcurl has for it).
  int getCurlCode() const { return _curlCode; }
  void setCurlCode(int code) { _curlCode = code; }

  // Why the transfer failed (empty when it did not).
  const char* getErrorBuffer() const { return _error.c_str(); }
  void setErrorBuffer(const std::string& error) { _error = error; }

 private:
  Held<HttpRequest> _request{this};
  bool _succeed = false;
  long _responseCode = 0;
  int _curlCode = 0;
  std::vector<char> _data;
  std::vector<char> _header;
  std::string _error;
};

}  // namespace network
NS_CC_END
