# Developer shortcuts for the two project scripts.
.PHONY: run test
run:
	./run
test:
	./test
