/*
 * Stress run for two processes saving at once: each of 400 rounds deletes the database, forks two
 * children that save three times each under different names, and counts those that exit non-zero.
 */
#include "TRegistry.h"
#include "forecast_store.h"
#include <memory>
#include <string>
#include <unistd.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
int main(){ int fails=0;
 for(int r=0;r<400;r++){ std::string f="/tmp/dbg/race.db"; for(auto s:{"","-wal","-shm"}) std::filesystem::remove(f+s);
  int fds[2]; pipe(fds); pid_t k[2];
  for(int p=0;p<2;p++){ k[p]=fork(); if(!k[p]){ close(fds[1]); char c; read(fds[0],&c,1);
     selvora::ForecastStore s([&]{return std::make_unique<TRegistry>(f);});
     try{ for(int i=0;i<3;i++) s.Save(p?u"A":u"B", u"012345678876543210"); }catch(...){ _exit(1);} _exit(0);} }
  // Closing the last write end gives both waiting children end-of-file, which releases them
  // together.
  close(fds[1]); close(fds[0]);
  for(int p=0;p<2;p++){int st; waitpid(k[p],&st,0); if(st) {fails++; fprintf(stderr,"round %d fail\n",r);} }
 } printf("fails=%d\n",fails); }
