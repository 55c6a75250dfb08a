// The published tables of the socket components.
#include "platform/forms/Streaming.h"
#include "platform/net/WSocket.h"

void RegisterSocketClasses() {
  DeclareClass<TCustomWSocket, TComponent>("TCustomWSocket").Property("OnError", &TCustomWSocket::OnError);

  RegisterClass<TTCPClient, TCustomWSocket>("TTCPClient")
      .Property("Host", &TTCPClient::SetHost)
      .Property("Port", &TTCPClient::SetPort)
      .Property("OnConnect", &TTCPClient::OnConnect)
      .Property("OnData", &TTCPClient::OnData)
      .Property("OnClose", &TTCPClient::OnClose);

  RegisterClass<TTCPServer, TCustomWSocket>("TTCPServer")
      .Property("Port", &TTCPServer::SetPort)
      .Property("OnAccept", &TTCPServer::OnAccept)
      .Property("OnData", &TTCPServer::OnData)
      .Property("OnClose", &TTCPServer::OnClose);
}
